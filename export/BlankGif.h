#pragma once
// The transparent 20 by 20 GIF that the link elements and page frames of every web edition
// stretch over the page: a two-colour table (white, black), colour 0 made transparent, and one
// image of colour 0 throughout.

#include <string_view>

class BlankGif {
public:
    // The 58 bytes of the file.
    static std::string_view Bytes();
};
