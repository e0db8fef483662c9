/*
 * Builds each error text by joining fixed Portuguese words with the caller's values. All but
 * invalidMethodName and sessionExpired describe the server through named(), so its wording changes
 * in one place.
 */
#include "rpc/client_messages.h"

namespace rpc::messages {

namespace {
// Carries no article, because the callers supply "do", "ao", "com o" or "O" before it; a noun of
// another gender would break those sentences. The view is copied into a std::string so that + can
// join it.
std::string named(std::string_view server) { return "servidor de aplicação " + std::string(server); }
}  // namespace

std::string invalidAnswer(std::string_view server) { return "Resposta inválida do " + named(server) + "."; }
std::string invalidAnswer(std::string_view server, std::string_view detail)
{
    // No full stop is added: the detail ends the text just as it was given.
    return "Resposta inválida do " + named(server) + ": " + std::string(detail);
}
std::string noTimelyAnswer(std::string_view server) { return "O " + named(server) + " não respondeu a tempo."; }
std::string connectionDropped(std::string_view server) { return "A conexão com o " + named(server) + " caiu."; }
std::string untrustedCertificate(std::string_view server)
{
    return "O certificado do " + named(server) + " não é confiável.";
}
std::string noSecureConnection(std::string_view server)
{
    return "Não foi possível estabelecer conexão segura com o " + named(server) + ".";
}
std::string cannotConnect(std::string_view server) { return "Não foi possível conectar ao " + named(server) + "."; }
std::string answerTooLarge(std::string_view server, std::size_t maxBytes)
{
    // The limit appears as plain digits without grouping, for example "1048576 bytes".
    return "A resposta do " + named(server) + " passa do limite de " + std::to_string(maxBytes) + " bytes.";
}
std::string answerIncomplete(std::string_view server) { return "A resposta do " + named(server) + " chegou incompleta."; }
std::string httpError(std::string_view server, int status)
{
    return "O " + named(server) + " respondeu com o erro HTTP " + std::to_string(status) + ".";
}
std::string invalidMethodName(std::string_view object, std::string_view method)
{
    // Both names appear unchanged, joined by a dot, as in "suite.Login".
    return "Nome de método remoto inválido: " + std::string(object) + "." + std::string(method);
}
std::string sessionExpired() { return "Sessão inválida ou expirada: entre novamente no sistema."; }

}  // namespace rpc::messages
