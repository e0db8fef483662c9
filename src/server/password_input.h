#pragma once
// Passwords that encomenda-server reads at start: the database's (--db-password-file) and the
// first administrator's (--init-db). Never from the command line, where every user of the machine
// can read them.

#include <string>

namespace server {

/// The first line of `path` without its line end; "-" reads standard input, unless it is a
/// terminal. Throws std::runtime_error (Portuguese) when the file cannot be read.
std::string readPasswordFile(const std::string& path);

/// Asks for a new password on the terminal twice, without echo, and gives it when both agree.
/// Throws std::runtime_error when standard input is no terminal, or the two differ.
std::string askNewPassword(const std::string& prompt);

}  // namespace server
