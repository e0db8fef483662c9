#pragma once
// The failures of the remote-call layer. Every one carries a text fit to show the user
// (Portuguese, as the screens' catalogues), and the server maps each handler-side class to
// one HTTP status in one place (rpc_server.cpp).

#include <stdexcept>
#include <string>

namespace rpc {

class RpcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A body that is not a well-formed variant, packet, delta or answer, or one beyond the limits.
class CodecError : public RpcError {
public:
    using RpcError::RpcError;
};

/// A body within the byte limit whose values pass the limit of values (HTTP 413).
class TooLargeError : public CodecError {
public:
    using CodecError::CodecError;
};

/// The server could not be reached or did not answer in time; names host and port.
/// `requestSent` false: no connection was made, so the server cannot have seen the call.
class TransportError : public RpcError {
public:
    explicit TransportError(const std::string& message, bool requestSent = true)
        : RpcError(message), requestSent_(requestSent)
    {
    }
    bool requestSent() const { return requestSent_; }

private:
    bool requestSent_;
};

/// No session, or an expired one (HTTP 401): the user has to log in again.
class SessionError : public RpcError {
public:
    using RpcError::RpcError;
};

/// An error answer of the server, raised on the client by Answer::check().
class ServerError : public RpcError {
public:
    ServerError(const std::string& message, int status) : RpcError(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

/// Thrown by a handler: a failed check, a set-up error, a conflict (HTTP 200 with the error).
class BusinessError : public RpcError {
public:
    using RpcError::RpcError;
};

/// The server cannot serve the call right now (HTTP 503): its database cannot be reached, its
/// disk is full, or the memory for decoding calls is taken by others. It may be made again later.
class UnavailableError : public RpcError {
public:
    using RpcError::RpcError;
};

/// A malformed or wrongly typed argument (HTTP 400). Variant's checked accessors throw it too.
class ArgumentError : public RpcError {
public:
    using RpcError::RpcError;
};

}  // namespace rpc
