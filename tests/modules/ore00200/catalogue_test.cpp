// The screen's catalogues: every key the code asks for exists in the catalogue of the unit that
// asks, the texts are the screen's own, and the code tables have their texts.

#include "order_window/encomenda_catalogues.h"
#include "order_window/encomenda_codes.h"

#include "host/messages.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using ore00200::Catalogue;

// Reads lines of the form key|text, cutting at the first bar: "Canc|Cancelar" gives the key Canc
// and the text Cancelar, and a later bar stays in the text. Blanks are kept, because some texts
// end in one. A line without a bar becomes both key and text.
QMap<QString, QString> parse(Catalogue which, QStringList* duplicates = nullptr) {
    QMap<QString, QString> texts;
    const QStringList lines = ore00200::catalogueLines(which).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.isEmpty()) continue;
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        const QString key = line.left(bar);
        // Checked before the insert, since QMap::insert replaces the earlier text and would hide
        // the repetition.
        if (duplicates && texts.contains(key)) duplicates->append(key);
        texts.insert(key, line.mid(bar + 1));
    }
    return texts;
}

TEST(Catalogues, ShipWithTheModuleWithoutRepeatedKeys) {
    // Each catalogue is parsed with its own list of duplicates: the same key in two catalogues is
    // allowed, as CLIE_N_CAD shows below, but not twice in one.
    for (Catalogue which : {Catalogue::Encomenda, Catalogue::FiltroEncomenda, Catalogue::ConfirmaSenha}) {
        QStringList duplicates;
        const auto texts = parse(which, &duplicates);
        EXPECT_FALSE(texts.isEmpty()) << ore00200::catalogueResource(which).toStdString();
        EXPECT_TRUE(duplicates.isEmpty()) << duplicates.join(QLatin1Char(' ')).toStdString();
        for (auto it = texts.begin(); it != texts.end(); ++it) EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
    }
}

TEST(Catalogues, LoadIntoTheHostsCatalogueWithTheirTrailingBlanks) {
    host::TMessages window(ore00200::catalogueLines(Catalogue::Encomenda));
    // The blank after the full stop is part of the text; an editor or a loader that trims line
    // ends would fail here.
    EXPECT_TRUE(window.Msg(QStringLiteral("qta_ins")).endsWith(QStringLiteral("%s. ")));
    // The value takes the place of the %s in the text, giving "filial 0002".
    EXPECT_EQ(window.Format(QStringLiteral("N_PARAM_PED"), {QStringLiteral("0002")}),
              QStringLiteral("Não há parametrização de pedidos para a filial 0002. Operação Bloqueada."));
    // The two dialog catalogues are only built here; a line the host's reader rejects by throwing
    // fails the test.
    EXPECT_NO_THROW(host::TMessages(ore00200::catalogueLines(Catalogue::FiltroEncomenda)));
    EXPECT_NO_THROW(host::TMessages(ore00200::catalogueLines(Catalogue::ConfirmaSenha)));
}

struct TextCase {
    Catalogue catalogue;
    const char* key;
    const char* text;
};

class CatalogueText : public testing::TestWithParam<TextCase> {};

TEST_P(CatalogueText, IsTheScreensOwnText) {
    const auto& c = GetParam();
    // A missing key gives an empty string, so it shows up as a mismatch against the expected text.
    EXPECT_EQ(parse(c.catalogue).value(QString::fromUtf8(c.key)).toStdString(), c.text);
}

// The texts are compared character by character, with their double blanks and missing accents.
// CLIE_N_CAD and VEND_N_CAD appear under two catalogues with different wording, so the catalogue
// is as much a part of the case as the key.
INSTANTIATE_TEST_SUITE_P(
    Texts, CatalogueText,
    testing::Values(
        TextCase{Catalogue::Encomenda, "FILI_N_INF", "Filial deve ser informada."},
        TextCase{Catalogue::Encomenda, "CLIE_N_CAD", "Cliente não cadastrado."},
        TextCase{Catalogue::Encomenda, "VEND_N_CAD", "Vendedor não cadastrado."},
        TextCase{Catalogue::Encomenda, "QTITEM_NEGA",
                 "A soma da quantidade do orçamento (%s) com a quantidade informada (%s) deve ser maior ou igual a zero. "},
        TextCase{Catalogue::Encomenda, "qta_ins",
                 "Não há quantidade disponível para atender a encomenda. Quantidade disponível na data %s é %s. "},
        TextCase{Catalogue::Encomenda, "N_PARAM_EMPRESARELAC",
                 "Empresa ou sua Inscrição Estadual  não esta relacionada a filial."},
        TextCase{Catalogue::Encomenda, "N_PARAM_IDLANCPED",
                 "O campo \"Lançamento Pedido\" deve ser informado na tela Parâmetros de Pedidos para a filial (%s)."},
        TextCase{Catalogue::Encomenda, "Percent_inv", "Percentual deve estar entre 1 e 100%."},
        TextCase{Catalogue::Encomenda, "Canc", "Cancelar"},
        TextCase{Catalogue::FiltroEncomenda, "CLIE_N_CAD", "Não há cliente cadastrado."},
        TextCase{Catalogue::FiltroEncomenda, "VEND_N_CAD", "Não há vendedor cadastrado."},
        TextCase{Catalogue::FiltroEncomenda, "NRINI>NRFIN", "Encomenda inicial deve ser menor ou igual à encomenda final."},
        TextCase{Catalogue::FiltroEncomenda, "DTINI>DTFIN",
                 "Data de entrega inicial deve ser menor ou igual à data de entrega final."},
        TextCase{Catalogue::ConfirmaSenha, "Sen_Inv", "Senha inválida"}));

TEST(Catalogues, EveryStatusAndPresentationCodeHasItsText) {
    const auto texts = parse(Catalogue::Encomenda);
    // The codes are themselves keys of the window's catalogue. Their length is passed along with
    // the pointer, so no terminating zero is needed.
    for (auto code : ore00200::codes::situacoes)
        EXPECT_FALSE(texts.value(QString::fromLatin1(code.data(), qsizetype(code.size()))).isEmpty()) << code;
    EXPECT_EQ(texts.value(QStringLiteral("1")), QStringLiteral("Pendente"));
    EXPECT_EQ(texts.value(QStringLiteral("4")), QStringLiteral("Executado pela Produção"));
    EXPECT_EQ(texts.value(QStringLiteral("C")), QStringLiteral("Crú"));
    EXPECT_EQ(texts.value(QStringLiteral("P")), QStringLiteral("Preparado"));
    EXPECT_EQ(texts.value(QStringLiteral("D")), QStringLiteral("Desmontado"));
}

/// The catalogue a source file asks its keys from: each dialog unit has its own.
Catalogue catalogueOf(const QString& path) {
    if (path.contains(QLatin1String("cli_ore00201"))) return Catalogue::FiltroEncomenda;
    if (path.contains(QLatin1String("cli_ore00205"))) return Catalogue::ConfirmaSenha;
    return Catalogue::Encomenda;
}

// Scans the module's sources as text. The pattern allows one plain argument and a QStringLiteral
// before the key: in `aviso(window, QStringLiteral("Canc"))` it captures Canc. A key held in a
// variable is not seen, and a new function that takes keys has to be added to the pattern.
TEST(Catalogues, EveryKeyTheCodeUsesExists) {
    // Keys reach the catalogues only through these calls with a literal first argument.
    static const QRegularExpression use(
        QStringLiteral(R"(\b(?:Msg|ShowMsg|ShowMsgAlert|fail|aviso)\(\s*(?:[A-Za-z_.>-]+,\s*)?(?:QStringLiteral\()?"([^"]+)\")"));
    QMap<Catalogue, int> found;
    QStringList missing;
    QDirIterator files(QStringLiteral(ORE00200_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        // The file's path decides the catalogue, so a key moved from the window to a dialog unit
        // must exist in that dialog's catalogue too.
        const Catalogue catalogue = catalogueOf(path);
        const auto texts = parse(catalogue);
        for (auto it = use.globalMatch(source); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const QString key = match.captured(1);
            // A key asked of the host library's own catalogue is one of its keys.
            const bool ofHost = source.mid(0, match.capturedStart()).endsWith(QLatin1String("hostMessages()."));
            // Decided by the text right before the call: `hostMessages().Msg("X")` is looked up in
            // the host's catalogue and does not count towards this module's keys.
            if (ofHost) {
                if (!host::hostMessages().contains(key)) missing << QFileInfo(path).fileName() + QLatin1Char(':') + key;
                continue;
            }
            ++found[catalogue];
            // Missing keys are gathered as file:key and reported together at the end, so one run
            // lists them all.
            if (!texts.contains(key)) missing << QFileInfo(path).fileName() + QLatin1Char(':') + key;
        }
    }
    // The scan must see the keys of the window and of the filter dialog, or it guards nothing.
    EXPECT_GT(found.value(Catalogue::Encomenda), 0);
    // value() gives 0 for a catalogue that was not met, so a wrong source directory or a pattern
    // that stopped matching fails here.
    EXPECT_GT(found.value(Catalogue::FiltroEncomenda), 0);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
