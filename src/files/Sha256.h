#pragma once
// SHA-256 through the system's own cryptography (OpenSSL's libcrypto on Linux,
// CNG on Windows): a digest that names a parameter set on a record, so that no
// other set can be made to show the same one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(const uint8_t* data, std::size_t size);

// The digest in 64 lower-case hex digits, as sha256sum prints it.
std::string Sha256Text(const Sha256Digest& digest);
