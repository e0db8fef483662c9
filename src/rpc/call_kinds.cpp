#include "rpc/call_kinds.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace rpc {

namespace {

struct Listed {
    std::string_view object, method;
    CallKind kind;
};

// GetPrxEncomenda takes its number from a block of numbers reserved in a transaction of its
// own, Login and Logout open and end sessions, and ConfirmOperator counts a failed guess even
// when it refuses: none of them can run inside the one transaction that remembers a key.
constexpr std::array<Listed, 10> writingMethods{{
    {"ORE00200.rdmEncomenda", "SetEncomenda", CallKind::RememberedWrite},
    {"ORE00200.rdmEncomenda", "SetObservacoes", CallKind::RememberedWrite},
    {"ORE00200.rdmEncomenda", "FechaEncomenda", CallKind::RememberedWrite},
    {"ORE00200.rdmEncomenda", "CompEncomenda", CallKind::RememberedWrite},
    {"ORE00105.rdmNovoCliente", "RegistraCliente", CallKind::RememberedWrite},
    {"suite", "SaveReportModel", CallKind::RememberedWrite},
    {"ORE00200.rdmEncomenda", "GetPrxEncomenda", CallKind::Write},
    {"suite", "Login", CallKind::Write},
    {"suite", "Logout", CallKind::Write},
    {"suite", "ConfirmOperator", CallKind::Write},
}};

}  // namespace

CallKind callKind(std::string_view object, std::string_view method)
{
    for (const Listed& listed : writingMethods)
        if (listed.object == object && listed.method == method)
            return listed.kind;
    return CallKind::Read;
}

bool validIdempotencyKey(std::string_view key)
{
    if (key.size() != 32)
        return false;
    for (const char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string newIdempotencyKey()
{
    std::array<unsigned char, 16> bits{};
    if (RAND_bytes(bits.data(), static_cast<int>(bits.size())) != 1)
        throw std::runtime_error("sem fonte de números aleatórios");
    static constexpr char digits[] = "0123456789abcdef";
    std::string key;
    key.reserve(32);
    for (const unsigned char byte : bits) {
        key += digits[byte >> 4];
        key += digits[byte & 0x0f];
    }
    return key;
}

}  // namespace rpc
