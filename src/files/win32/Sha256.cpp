#include "files/Sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdlib>

namespace {

bool Done(NTSTATUS status) { return status >= 0; }

}  // namespace

Sha256Digest Sha256(const uint8_t* data, std::size_t size) {
    Sha256Digest digest{};
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = Done(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
              Done(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    // BCryptHashData takes at most 4 GB at a time.
    for (std::size_t done = 0; ok && done < size;) {
        const ULONG part = static_cast<ULONG>(size - done < 0x40000000u ? size - done : 0x40000000u);
        ok = Done(BCryptHashData(hash, const_cast<PUCHAR>(data + done), part, 0));
        done += part;
    }
    ok = ok && Done(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    if (hash != nullptr) BCryptDestroyHash(hash);
    if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
    // Fails only when the system's provider itself cannot work: a wrong digest
    // must never be shown.
    if (!ok) std::abort();
    return digest;
}
