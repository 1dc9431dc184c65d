#include "angles/app/shown_name.h"

namespace angles::app {

std::string shownName(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return shown;
}

}  // namespace angles::app
