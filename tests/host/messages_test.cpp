/*
 * Checks the message catalogue, which is read from lines of the form `key|text`, and the routine
 * that puts values into such texts. A catalogue is built from a string or a file, and faulty input
 * is refused with `std::invalid_argument`, whether it comes through the constructor or a later
 * `load`.
 */
#include "host/messages.h"

#include <gtest/gtest.h>

namespace {

TEST(TMessages, KeysAndTextsAsWritten)
{
    // Five lines give four keys, as the blank one is skipped. A line may end in CR LF, the first
    // bar alone separates key from text, and a backslash followed by n becomes a line break.
    const host::TMessages m(QStringLiteral("FILI_N_INF|Filial deve ser informada.\n"
                                           "\n"
                                           "NRINI>NRFIN|Encomenda inicial deve ser menor ou igual à encomenda final.\r\n"
                                           "PIPE|a|b\n"
                                           "DUAS|linha 1\\nlinha 2\n"));
    EXPECT_EQ(m.Msg(QStringLiteral("FILI_N_INF")), QStringLiteral("Filial deve ser informada."));
    EXPECT_EQ(m.Msg(QStringLiteral("NRINI>NRFIN")),
              QStringLiteral("Encomenda inicial deve ser menor ou igual à encomenda final."));
    EXPECT_EQ(m.Msg(QStringLiteral("PIPE")), QStringLiteral("a|b"));
    EXPECT_EQ(m.Msg(QStringLiteral("DUAS")), QStringLiteral("linha 1\nlinha 2"));
    EXPECT_TRUE(m.Msg(QStringLiteral("NAO_EXISTE")).isEmpty());
    EXPECT_EQ(m.keys().size(), 4);
}

TEST(TMessages, FaultyCataloguesAreRefused)
{
    // In order: a line without a bar, an empty key, and a key given twice.
    const char* faulty[] = {"SEM_BARRA texto\n", "|sem chave\n", "A|um\nA|dois\n"};
    for (const char* text : faulty)
        EXPECT_THROW(host::TMessages(QString::fromUtf8(text)), std::invalid_argument) << text;
}

TEST(TMessages, AFailedLoadKeepsWhatWasThere)
{
    host::TMessages m(QStringLiteral("A|um\n"));
    // The good key B stands before the repeated A, so a load that stored entries while reading
    // would leave B behind.
    EXPECT_THROW(m.load(QStringLiteral("B|dois\nA|de novo\n")), std::invalid_argument);
    EXPECT_EQ(m.Msg(QStringLiteral("A")), QStringLiteral("um"));
    EXPECT_FALSE(m.contains(QStringLiteral("B")));
}

TEST(FormatText, FillsPlaceholdersInOrder)
{
    EXPECT_EQ(host::formatText(QStringLiteral("A soma (%s) com (%s) deve ser maior ou igual a zero. "),
                               {QStringLiteral("5"), QStringLiteral("-7,000")}),
              QStringLiteral("A soma (5) com (-7,000) deve ser maior ou igual a zero. "));
    // `%d` takes the 10, `%%` becomes one percent sign without using a value, and `%s` stays as
    // written because no value is left.
    EXPECT_EQ(host::formatText(QStringLiteral("%d%% de %s"), {QStringLiteral("10")}), QStringLiteral("10% de %s"));
    EXPECT_EQ(host::formatText(QStringLiteral("sem marcas"), {QStringLiteral("x")}), QStringLiteral("sem marcas"));
}

TEST(TMessages, MissingFileIsAClearError)
{
    EXPECT_THROW(host::TMessages::fromFile(QStringLiteral("/nao/existe.txt")), std::invalid_argument);
}

}  // namespace
