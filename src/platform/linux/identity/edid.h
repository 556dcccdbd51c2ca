// A screen's model code from its EDID: the maker's three-letter PNP ID (the EDID standard's maker
// code) followed by the product code as four upper-case hexadecimal digits ("BOE0A1B"), the form
// the screens' record keys have always been made of. A panel and a monitor are told apart, and one
// screen found over two paths is recognised as one, by this code and the connector it hangs on.
//
// Contract: the input is untrusted bytes (a sysfs file, a monitor's answer); nothing is read
// outside them. An EDID is taken when it has the fixed header of an EDID 1.x base block, is at
// least one block long and names its maker with three letters; its checksum is not required,
// since panels with a wrong one are common and the identity bytes are still right.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace dimwell::linux_platform {

inline constexpr size_t kEdidBlockSize = 128;

// The model code, or nullopt for bytes that are no EDID. A maker id with codes outside A-Z is
// spelled by the rule of edid.cpp, which keeps earlier versions' keys.
std::optional<std::string> EdidModelCode(std::span<const uint8_t> edid);

}  // namespace dimwell::linux_platform
