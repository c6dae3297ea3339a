// PNG files of pictures: 8-bit RGB, written with libpng, and read back.
#pragma once

#include <string>

#include "view/image.h"

namespace brennic {

// Raises a runtime error "cannot write <path>: <reason>".
void WritePng(const std::string& path, const Image& image);
// An 8-bit RGB PNG as WritePng makes them. Raises a runtime error
// "cannot read <path>: <reason>".
Image ReadPng(const std::string& path);

}  // namespace brennic
