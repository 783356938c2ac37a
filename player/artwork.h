#pragma once

// The PNG artwork compiled into the program.

#include <string>
#include <string_view>

// The encoded bytes of one picture, by its file name in resources/artwork
// ("background.png"); empty when there is no such picture.
std::string ArtworkBytes(std::string_view fileName);
