// A yes/no option as the logic reads it: asked at each use, so that a change made in the settings
// window counts at once, without the logic knowing the window's controls.
#pragma once

#include <functional>

namespace dimwell {

using OptionGetter = std::function<bool()>;

}  // namespace dimwell
