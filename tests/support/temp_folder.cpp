// halto tests - fresh folders for the files a test makes.
#include "temp_folder.h"

#include <stdlib.h>

std::string make_temp_folder(const std::string &name) {
  std::string pattern = "/tmp/" + name + "-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}
