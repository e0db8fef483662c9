/*
 * Parses message catalogues, fills placeholders in their texts and turns them into modal boxes.
 * Loaded lines end up in one map per catalogue; Msg reads it, and the formatting and box methods
 * build on Msg. Boxes are handed to DialogHook::message, with standard button captions taken from
 * the host catalogue, whichever catalogue supplies the question. An unknown key yields an empty
 * text rather than an error.
 */
#include "host/messages.h"

#include "host/error_path.h"

#include <QFile>

#include <stdexcept>

namespace host {

// Works in a single pass, so a "%s" inside an argument is copied and never expanded. With "%s: %s"
// and the one argument "A" the result is "A: %s". "%d" inserts its argument's text just as "%s"
// does, and a lone "%" at the end is kept.
QString formatText(const QString& text, const QStringList& args)
{
    QString out;
    out.reserve(text.size() + 16);
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar conversion = text.at(i + 1);
            if (conversion == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            if ((conversion == QLatin1Char('s') || conversion == QLatin1Char('d')) && next < args.size()) {
                out += args.at(next++);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

TMessages::TMessages(const QString& lines)
{
    load(lines);
}

TMessages TMessages::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::invalid_argument("catálogo de mensagens não encontrado: " + path.toStdString());
    return TMessages(QString::fromUtf8(file.readAll()));
}

// Lines are added to a copy that replaces texts_ only at the end, so a faulty line throws and
// leaves the catalogue as it was. Because the copy starts with the present texts, a key from an
// earlier load counts as repeated too.
void TMessages::load(const QString& lines)
{
    std::map<QString, QString> loaded = texts_;
    const QStringList all = lines.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < all.size(); ++n) {
        QString line = all.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Only the first bar separates: "A|b|c" gives key "A" and text "b|c".
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        const std::string where = "linha " + std::to_string(n + 1) + " do catálogo";
        if (bar < 0)
            throw std::invalid_argument(where + " sem \"|\": " + line.toStdString());
        // The key is trimmed only for the emptiness test and stored as written, so a space before
        // the bar becomes part of the key.
        const QString key = line.left(bar);
        if (key.trimmed().isEmpty())
            throw std::invalid_argument(where + " sem chave");
        if (loaded.count(key))
            throw std::invalid_argument(where + ": chave repetida " + key.toStdString());
        QString text = line.mid(bar + 1);
        // Turns the two characters backslash and "n" into a real line break. This has to follow
        // the split into lines, or the text would be cut there.
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        loaded.emplace(key, text);
    }
    texts_ = std::move(loaded);
}

QString TMessages::Msg(const QString& key) const
{
    const auto it = texts_.find(key);
    return it == texts_.end() ? QString() : it->second;
}

bool TMessages::contains(const QString& key) const
{
    return texts_.count(key) != 0;
}

QStringList TMessages::keys() const
{
    QStringList out;
    for (const auto& [key, text] : texts_)
        out << key;
    return out;
}

QString TMessages::Format(const QString& key, const QStringList& args) const
{
    return formatText(Msg(key), args);
}

int TMessages::ShowMsg(const QString& key, MsgType type, MsgButtons buttons, int) const
{
    const TMessages& host = hostMessages();
    std::vector<DialogHook::Button> list;
    // The table fixes the order of the buttons on the box, whatever order the caller combined the
    // flags in.
    const struct {
        MsgButton flag;
        const char* key;
        int result;
    } known[] = {
        {mbYes, "BTN_SIM", mrYes},          {mbNo, "BTN_NAO", mrNo},
        {mbOK, "BTN_OK", mrOk},             {mbCancel, "BTN_CANCELAR", mrCancel},
        {mbAbort, "BTN_ABORTAR", mrAbort},  {mbRetry, "BTN_REPETIR", mrRetry},
        {mbIgnore, "BTN_IGNORAR", mrIgnore},
    };
    for (const auto& b : known)
        if (buttons & b.flag)
            list.push_back({host.Msg(QString::fromLatin1(b.key)), b.result});
    // A box without any known flag still gets an OK button, so the user has a way to answer it.
    if (list.empty())
        list.push_back({host.Msg(QStringLiteral("BTN_OK")), mrOk});
    // Picks the answer for a box closed without a button: mrCancel if Cancel is offered, else mrNo
    // if No is offered, else the result of a sole button. So mbYes | mbNo gives mrNo, mbOK alone
    // gives mrOk, and mbAbort | mbRetry gives mrCancel although no button carries it.
    int escape = mrCancel;
    if ((buttons & mbCancel) == 0)
        escape = (buttons & mbNo) ? mrNo : (list.size() == 1 ? list.front().result : mrCancel);
    return DialogHook::message(type, Msg(key), list, escape);
}

int TMessages::ShowMsgAlert(const QString& key, MsgType type, const QStringList& buttonKeys, int defaultButton) const
{
    std::vector<DialogHook::Button> list;
    // Captions come from this catalogue, not the host's. Results count up from mrFirstCustom, so
    // the first two buttons answer 10 and 11 and cannot be confused with mrCancel, which is 2.
    for (qsizetype i = 0; i < buttonKeys.size(); ++i)
        list.push_back({Msg(buttonKeys.at(i)), mrFirstCustom + static_cast<int>(i)});
    // defaultButton is an index into buttonKeys and is shifted to the matching result here.
    return DialogHook::message(type, Msg(key), list, mrCancel, mrFirstCustom + defaultButton);
}

bool TMessages::ConfirmDiscard(const QString& key, const QStringList& args) const
{
    return confirmDiscard(Format(key, args));
}

bool confirmDiscard(const QString& question)
{
    const TMessages& host = hostMessages();
    // Comparing with mrYes makes any other answer count as a refusal.
    return DialogHook::message(MsgType::Confirmation, question,
                               {{host.Msg(QStringLiteral("BTN_SIM")), mrYes}, {host.Msg(QStringLiteral("BTN_NAO")), mrNo}},
                               mrNo, mrNo) == mrYes;
}

const TMessages& hostMessages()
{
    // Built on the first call and shared afterwards. The literal goes through the same load rules,
    // so a repeated key or a line without a bar throws at that first call. The "\n" escapes here
    // are real line ends that separate entries; the empty piece after the last one is skipped as a
    // blank line. Texts are not trimmed, which keeps the leading space of PROD_CONTENDO.
    static const TMessages catalogue(QStringLiteral(
        "BTN_SIM|&Sim\n"
        "BTN_NAO|&Não\n"
        "BTN_OK|&OK\n"
        "BTN_CANCELAR|&Cancelar\n"
        "BTN_ABORTAR|&Abortar\n"
        "BTN_REPETIR|&Repetir\n"
        "BTN_IGNORAR|&Ignorar\n"
        "CAP_AVISO|Aviso\n"
        "CAP_ERRO|Erro\n"
        "CAP_INFORMACAO|Informação\n"
        "CAP_CONFIRMACAO|Confirmação\n"
        "CAP_MENSAGEM|Mensagem\n"
        "DATA_INV|Data inválida.\n"
        "HORA_INV|Hora inválida: %s.\n"
        "DURACAO_INV|Duração inválida: %s.\n"
        "NUM_INV|Número inválido.\n"
        "EXCL_REG|Excluir o registro?\n"
        "PESQ_TITULO|Pesquisar\n"
        "PESQ_PROCURA|Procurar:\n"
        "PESQ_VAZIA|Não há registros para pesquisar.\n"
        "LISTA_MARCAR|Marcar todos\n"
        "LISTA_DESMARCAR|Desmarcar todos\n"
        "LISTA_CHAVE|Campo chave %s não existe na lista.\n"
        "MOD_N_CARR|Não foi possível abrir a tela %s.\n"
        "LOGIN_INV|Resposta de login incompleta do servidor: falta %s.\n"
        "LOOKUP_FALHA|Falha na consulta %s: %s\n"
        "AVI_GRAVANDO|Gravando...\n"
        "AVI_CONSULTANDO|Consultando...\n"
        "AVI_AGUARDE|Aguarde...\n"
        "ERRO_INTERNO|Erro inesperado: %s\n"
        "BANCO_INDISP|O banco de dados do servidor de aplicação não está disponível.\n"
        "COD_MASCARA|Código %s não confere com a máscara %s.\n"
        "PROD_FILIAL|Filial %s\n"
        "OPER_SESSAO|O acesso do operador %s só pode ser consultado na sessão dele.\n"
        "PROD_CONTENDO| - contendo \"%s\"\n"
        "EXP_MENU|&Exportar...\n"
        "EXP_TITULO|Exportar lista\n"
        "EXP_TIPO|Planilha CSV (*.csv)\n"
        "EXP_DETALHE|Exportar também os %s (arquivo %s)\n"
        "EXP_PROGRESSO|Exportando %s...\n"
        "EXP_CANCELAR|Cancelar\n"
        "EXP_GRAVADO|Arquivo gravado: %s (%s %s).\n"
        "EXP_GRAVADOS|Arquivos gravados: %s (%s %s) e %s (%s %s).\n"
        "EXP_FALHA|Não foi possível gravar o arquivo %s: %s. Nenhum arquivo foi gravado.\n"
        "EXP_SUBSTITUI|O arquivo %s já existe. Deseja substituí-lo?\n"
        "EXP_EDICAO|Confirme ou cancele a alteração em andamento antes de exportar.\n"
        "EXP_REGISTROS|registros\n"));
    return catalogue;
}

}  // namespace host
