#pragma once
// The user texts of the RPC client's errors, in one place. `server` is the address "host:port".

#include <cstddef>
#include <string>
#include <string_view>

namespace rpc::messages {

std::string invalidAnswer(std::string_view server);                           ///< "Resposta inválida do servidor ..."
std::string invalidAnswer(std::string_view server, std::string_view detail);  ///< ... with what was wrong
std::string noTimelyAnswer(std::string_view server);
std::string connectionDropped(std::string_view server);
std::string untrustedCertificate(std::string_view server);
std::string noSecureConnection(std::string_view server);
std::string cannotConnect(std::string_view server);
std::string answerTooLarge(std::string_view server, std::size_t maxBytes);
std::string answerIncomplete(std::string_view server);
std::string httpError(std::string_view server, int status);
std::string invalidMethodName(std::string_view object, std::string_view method);
std::string sessionExpired();

}  // namespace rpc::messages
