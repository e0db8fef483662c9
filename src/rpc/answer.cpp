/*
 * Builds answers and unwraps them: check() throws when an error is set, even an empty one, and
 * otherwise gives the result.
 */
#include "rpc/answer.h"

#include "rpc/errors.h"

namespace rpc {

Answer Answer::success(Variant result)
{
    Answer answer;
    answer.result = std::move(result);
    return answer;
}

Answer Answer::failure(std::string message, int httpStatus)
{
    Answer answer;
    answer.error = std::move(message);
    answer.httpStatus = httpStatus;
    return answer;
}

const Variant& Answer::check() const&
{
    if (error)
        throw ServerError(*error, httpStatus);
    return result;
}

// Returns by value, so checking a temporary answer leaves no dangling reference.
Variant Answer::check() &&
{
    if (error)
        throw ServerError(*error, httpStatus);
    return std::move(result);
}

}  // namespace rpc
