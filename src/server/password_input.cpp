#include "server/password_input.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace server {
namespace {

std::string firstLine(std::istream& in) {
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

/// Terminal echo off for its lifetime (and back on when the reading throws).
class EchoOff {
public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) throw std::runtime_error("Não foi possível ler o terminal.");
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff() { tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_); }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
};

std::string askOnce(const std::string& prompt) {
    // Echo goes off (and typeahead is dropped) before the prompt shows, so nothing typed after
    // the prompt is ever echoed or lost.
    const EchoOff quiet;
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    if (!std::cin) throw std::runtime_error("Não foi possível ler a senha do terminal.");
    return firstLine(std::cin);
}

}  // namespace

std::string readPasswordFile(const std::string& path) {
    if (path == "-") {
        // Typed there, the password would show on the screen.
        if (isatty(STDIN_FILENO))
            throw std::runtime_error("A entrada padrão é um terminal: omita --password-file para digitar a senha sem eco.");
        return firstLine(std::cin);
    }
    std::ifstream file(path);
    if (!file) throw std::runtime_error("Não foi possível ler o arquivo de senha " + path + ".");
    return firstLine(file);
}

std::string askNewPassword(const std::string& prompt) {
    if (!isatty(STDIN_FILENO))
        throw std::runtime_error("Sem terminal para pedir a senha: informe --password-file ARQUIVO (\"-\": a entrada padrão).");
    const std::string first = askOnce(prompt + ": ");
    const std::string second = askOnce("Repita a senha: ");
    if (first != second) throw std::runtime_error("As senhas não conferem.");
    return first;
}

}  // namespace server
