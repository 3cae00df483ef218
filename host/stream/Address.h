#pragma once

#include "decoder/Export.h"

#include <string>

namespace avr { namespace host {

/// What an address begins with, in front of "://", in lower case; empty for a path.
std::string schemeOf(std::string const& address);

/// The path that a file:// address means; empty when it means none on this machine.
std::string pathOfFileUrl(std::string const& url);

/// People and play lists write spaces and other letters into addresses, which no server takes as
/// they are.
std::string escapedAddress(std::string const& url);

/// As it may be shown: "http://somebody:***@host/".
AVR_API std::string withoutPassword(std::string const& address);

/// Where an entry of a play list lies. What comes out never looks like an option.
/// @param base      path or address of the play list
/// @param relative  an address, or a path; is not empty
std::string resolveAddress(std::string const& base, std::string relative);

}} // namespace avr::host
