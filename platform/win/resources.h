#pragma once

// The program's own resources: files compiled into it under a name. On Linux they are
// the toolkit's resources (qt_add_resources in the owning folder's CMakeLists.txt), on
// Windows RCDATA resources (FindResource, LoadResource, SizeofResource).

#include <optional>
#include <string>
#include <string_view>

namespace win {

// The bytes of the resource named `name`, a path under resources/
// ("artwork/play.png"); nullopt when the program holds no resource of that name (a
// folder of them is none).
std::optional<std::string> LoadResourceBytes(std::string_view name);

}  // namespace win
