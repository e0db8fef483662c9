#pragma once
// Checked reading of a remote method's arguments. Every failure is an ArgumentError (HTTP 400)
// naming the method and the argument counted from 1: "argumento 2 de GetEncomenda: esperado texto".

#include "rpc/variant.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rpc {

class ArgReader {
public:
    ArgReader(std::string_view method, const Array& args);

    /// Exactly that many arguments.
    void expectCount(std::size_t count) const;
    void expectCount(std::size_t min, std::size_t max) const;
    std::size_t size() const { return args_.size(); }

    const Variant& at(std::size_t index) const;  ///< any kind
    const std::string& text(std::size_t index) const;
    /// Text of at most `maxLength` characters (UTF-8 code points): the size of the field it is
    /// compared with, so that no argument costs more than what it can match.
    const std::string& text(std::size_t index, std::size_t maxLength) const;
    std::optional<data::Date> date(std::size_t index) const;  ///< null: no date
    std::optional<data::DateTime> dateTime(std::size_t index) const;
    double number(std::size_t index) const;  ///< finite
    std::int64_t integer(std::size_t index) const;
    bool boolean(std::size_t index) const;
    const Array& array(std::size_t index) const;
    const Object& object(std::size_t index) const;
    PacketPtr packet(std::size_t index) const;  ///< null gives a null pointer
    DeltaPtr delta(std::size_t index) const;    ///< null gives a null pointer

private:
    std::string method_;
    const Array& args_;
    [[noreturn]] void fail(std::size_t index, const std::string& what) const;
    template <class Read>
    decltype(auto) read(std::size_t index, Read&& reading) const;
};

}  // namespace rpc
