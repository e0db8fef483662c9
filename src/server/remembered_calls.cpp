/*
 * Claims the call's key by inserting its row, runs the handler and stores the encoded answer in
 * that row, all before one commit. When the row already exists, the handler is skipped and the
 * stored answer is decoded instead.
 */
#include "server/remembered_calls.h"

#include "rpc/call_kinds.h"
#include "rpc/codec.h"
#include "rpc/errors.h"

namespace server {

rpc::Variant runRemembered(const Call& call, const MethodHandler& handler, const rpc::Array& args) {
    const std::string& key = call.rpc.idempotencyKey;
    if (!rpc::validIdempotencyKey(key))
        throw rpc::ArgumentError("Chave de idempotência inválida: esperados 32 dígitos hexadecimais.");
    const std::string method = call.rpc.object + "." + call.rpc.method;
    // The key counts only together with the digest of the session's token, so two sessions may use
    // the same key without meeting.
    const SqlParams keyParams{{"HASH", data::Value(tokenDigest(call.rpc.token))}, {"CHAVE", data::Value(key)}};
    SqlParams claimParams = keyParams;
    claimParams.emplace_back("METODO", data::Value(method));

    Transaction transaction(call.store);
    // The conflict clause turns a key already present into a count of 0 instead of an error.
    const int claimed = call.store.execCount(
        "INSERT INTO CHAMADASERV (CDTOKENHASH, CDCHAVE, NMMETODO) VALUES (:HASH, :CHAVE, :METODO) ON CONFLICT DO NOTHING",
        claimParams);
    if (claimed == 0) {
        // Made before and committed, answer and writes together.
        const auto made = call.store.firstRow(
            "SELECT NMMETODO, TXRESPOSTA FROM CHAMADASERV WHERE CDTOKENHASH = :HASH AND CDCHAVE = :CHAVE", keyParams);
        if (!made || (*made)[0].toString() != method || (*made)[1].isNull())
            throw rpc::ArgumentError("Chave de idempotência já usada em outra chamada.");
        return rpc::decode((*made)[1].toString(), rpc::Encoding::Json);
    }
    // An exception from here leaves before the commit, so the claim is undone with the handler's
    // writes.
    rpc::Variant answer = handler(call, args);
    // The handler gave its work up and answered why (a closing refused per department): the
    // guard rolls it back, and the key with it.
    if (transaction.abandoned()) return answer;
    SqlParams answerParams = keyParams;
    answerParams.emplace_back("RESPOSTA", data::Value(rpc::encode(answer, rpc::Encoding::Json)));
    call.store.execCount("UPDATE CHAMADASERV SET TXRESPOSTA = :RESPOSTA WHERE CDTOKENHASH = :HASH AND CDCHAVE = :CHAVE",
                         answerParams);
    // Must follow the update: committed earlier, a repeated call could find the key without its
    // answer.
    transaction.commit();
    return answer;
}

}  // namespace server
