#pragma once
// The table of colour-space kinds by name, searched in order by exact name.

#include <memory>
#include <string_view>

class PdfColorSpace;

// An empty space of the kind the name selects ("/DeviceGray", "/Indexed", ...); null when no
// kind has that name.
std::unique_ptr<PdfColorSpace> MakeColorSpaceOfName(std::string_view name);
