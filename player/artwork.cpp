/*
 * Loads the picture bytes compiled into the program's resources by name.
 */
#include "player/artwork.h"

#include "platform/win/resources.h"

std::string ArtworkBytes(std::string_view fileName) {
    return win::LoadResourceBytes("artwork/" + std::string(fileName)).value_or(std::string());
}
