#pragma once
// The installed font files that stand in for the Windows font files the font manager names:
// "arial.ttf" and "arialbd.ttf" resolve to Liberation Sans, "times.ttf" and "timesbd.ttf" to
// Liberation Serif, through fontconfig. Other names are looked up by fontconfig as given.

#include <string>
#include <string_view>

// The path of the face that stands for the file name; empty when fontconfig finds none.
std::string ResolveSubstituteFontFile(std::string_view windowsName);
