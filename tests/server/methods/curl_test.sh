#!/usr/bin/env bash
# curl with JSON against a real encomenda-server: log in, call methods of both order objects,
# save a change, and get the contract's status codes for a malformed body and a missing session.
#   curl_test.sh ENCOMENDA_SERVER_EXE
set -euo pipefail
server=${1:?path of encomenda-server}
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FALHOU: $*" >&2; exit 1; }

"$server" --db "sqlite:$work/demo.sqlite" --init-demo >/dev/null
for attempt in $(seq 1 20); do
  port=$(( 30000 + (RANDOM % 20000) ))
  "$server" --db "sqlite:$work/demo.sqlite" --listen "127.0.0.1:$port" 2>"$work/server.log" &
  pid=$!
  for wait in $(seq 1 100); do
    if curl -sf "http://127.0.0.1:$port/health" >/dev/null; then break 2; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=
done
[ -n "$pid" ] || fail "o servidor não respondeu"
base="http://127.0.0.1:$port/rpc"
json=(-s -H 'Content-Type: application/json')

login=$(curl "${json[@]}" -d '["1", "encomenda"]' "$base/suite/Login")
token=$(printf '%s' "$login" | sed -n 's/.*"token": *"\([0-9a-f]*\)".*/\1/p')
[ -n "$token" ] || fail "login: $login"
auth=(-H "Authorization: Bearer $token")
call() { curl "${json[@]}" "${auth[@]}" -d "$2" "$base/$1"; }

answer=$(call ORE00200.rdmEncomenda/GetTipoRece '["02"]')
[[ $answer == *'"Entrega própria"'* ]] || fail "GetTipoRece: $answer"
answer=$(call ORE00200.rdmEncomenda/GetPrxEncomenda '["0001", "0001"]')
[[ $answer == '{"result":"0000000007"}' ]] || fail "GetPrxEncomenda: $answer"
answer=$(call ore00100.rdmorcafesta/getProdutoCompra '["0001", "1001"]')
[[ $answer == *'"rows":[["1001","1001",1.0,38.0,"N"]]'* ]] || fail "getProdutoCompra: $answer"
answer=$(call ORE00200.rdmEncomenda/GetParamOre \
  '["1001", "0001", {"$date": "2030-01-02"}, "E", 3, "", "00", "", ""]')
[[ $answer == '{"result":[17.0,"MENS_BLOQ"]}' ]] || fail "GetParamOre: $answer"

# A delta in JSON: the external observation of order 3 deleted, with its values as loaded.
delta='{"fields": [{"name": "CDFILIAL", "type": "text", "size": 4},
                   {"name": "NRORCAEVENTO", "type": "text", "size": 10},
                   {"name": "NRSEQORCAEVE", "type": "text", "size": 2},
                   {"name": "TXOBSEXTOREV", "type": "memo", "size": 0}],
        "changes": [{"op": "delete", "old": ["0001", "0000000001", "00", "Bolo com a inscrição \"Parabéns, Célia!\". Entregar refrigerado."]}]}'
answer=$(call ORE00200.rdmEncomenda/SetObservacoes "[null, $delta]")
[[ $answer == '{"result":[]}' ]] || fail "SetObservacoes: $answer"
answer=$(call ORE00200.rdmEncomenda/SetObservacoes "[null, $delta]")
[[ $answer == *'Registro alterado por outro usuário.'* ]] || fail "SetObservacoes repetido: $answer"

status=$(curl "${json[@]}" "${auth[@]}" -o /dev/null -w '%{http_code}' -d '["0001",' "$base/ORE00200.rdmEncomenda/GetTipoRece")
[ "$status" = 400 ] || fail "corpo malformado deu $status"
status=$(curl "${json[@]}" -o /dev/null -w '%{http_code}' -d '["02"]' "$base/ORE00200.rdmEncomenda/GetTipoRece")
[ "$status" = 401 ] || fail "sem sessão deu $status"
status=$(curl "${json[@]}" "${auth[@]}" -o /dev/null -w '%{http_code}' -d '[]' "$base/ORE00200.rdmEncomenda/Inexistente")
[ "$status" = 404 ] || fail "método desconhecido deu $status"
echo "curl: tudo certo"
