#include "files/Sha256.h"

#include <openssl/evp.h>

#include <cstdlib>

Sha256Digest Sha256(const uint8_t* data, std::size_t size) {
    Sha256Digest digest{};
    unsigned int length = 0;
    // Fails only when libcrypto itself cannot work (no memory): nothing the
    // caller could do, and a wrong digest must never be shown.
    if (EVP_Digest(data, size, digest.data(), &length, EVP_sha256(), nullptr) != 1 || length != digest.size())
        std::abort();
    return digest;
}
