/*
 * Turns a filter choice into the server's text, capped at 255 characters.
 */
#include "encomenda_filtro.h"

namespace ore00200 {

QString shortText(const QString& text) { return text.left(255); }

QString listaEnviada(const TEscolha& escolha) { return escolha.Geral ? QString() : shortText(escolha.Lista); }

}  // namespace ore00200
