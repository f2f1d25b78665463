// The desktop backend on X: a lost display saves the settings and ends the process.
#pragma once

#include <string>

namespace velin::platform {

// From now on, an X connection that breaks (`name` is the display, for the message) runs the
// program's save and ends the process with 0.
void WatchX11Display(const std::string& name);

}  // namespace velin::platform
