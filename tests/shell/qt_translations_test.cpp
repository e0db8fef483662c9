// Qt's own texts in Portuguese, whatever the language of the system the shell runs on.

#include "shell/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// The two Portuguese locales must come back unchanged, while the others, even the neutral C
// locale, must fall back to pt_BR: de_DE, for one, gives pt_BR.
TEST(QtTranslations, PortugueseWhateverTheSystemSpeaks)
{
    const struct {
        const char* system;
        const char* wanted;
    } cases[] = {
        {"pt_BR", "pt_BR"}, {"pt_PT", "pt_PT"}, {"C", "pt_BR"}, {"en_US", "pt_BR"}, {"de_DE", "pt_BR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::qtTranslationsLocale(QLocale(QString::fromLatin1(c.system))).name(),
                  QString::fromLatin1(c.wanted))
            << c.system;
}

TEST(QtTranslations, QtsDialogsAndButtonsSpeakPortuguese)
{
    // A default-constructed QLocale copies the application's current default. The last line of the
    // test puts it back, so that tests run later in this process don't inherit Portuguese.
    const QLocale localeBefore;
    // pt_PT has no texts of its own in Qt's package: it gets the Brazilian ones.
    for (const char* system : {"C", "en_US", "pt_PT"}) {
        SCOPED_TRACE(system);
        QTranslator* translator = shell::installQtTranslations(*qApp, QLocale(QString::fromLatin1(system)));
        ASSERT_NE(translator, nullptr) << "Qt's translations are missing (qt6-translations-l10n)";
        // The widgets are built only after the translator is installed, so their texts are looked
        // up with it in place.
        QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Sim"));
        EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text(), QStringLiteral("&Não"));
        QPrintPreviewDialog preview;
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("Visualizar impressão"));
        // The file dialog the PDF export opens, and the dates its file list writes.
        QFileDialog files;
        // A native dialog has no Qt child widgets, so the findChild() calls below need Qt's own
        // dialog.
        files.setOption(QFileDialog::DontUseNativeDialog);
        // Save mode gives the dialog its Save button; in open mode button(QDialogButtonBox::Save)
        // would be null.
        files.setAcceptMode(QFileDialog::AcceptSave);
        QStringList texts;
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            texts << files.findChild<QLabel*>(QString::fromLatin1(name))->text();
        texts << files.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->text();
        EXPECT_EQ(texts, (QStringList{QStringLiteral("Procurar em:"), QStringLiteral("&Nome do arquivo:"),
                                      QStringLiteral("Arquivos do tipo:"), QStringLiteral("&Salvar")}));
        EXPECT_EQ(QLocale().language(), QLocale::Portuguese);
        // Without this, the next locale could pass on the texts of this round's translator.
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QLocale::setDefault(localeBefore);
}

}  // namespace
