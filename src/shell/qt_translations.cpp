/*
 * Picks a Portuguese locale from the system's and installs Qt's base texts for it: pt_PT stays
 * pt_PT, while en_US becomes pt_BR.
 */
#include "shell/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace shell {

QLocale qtTranslationsLocale(const QLocale& system)
{
    if (system.language() == QLocale::Portuguese)
        return system;
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

QTranslator* installQtTranslations(QCoreApplication& app, const QLocale& system)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    const QLocale wanted = qtTranslationsLocale(system);
    // Set before loading, so dates and numbers are Portuguese even when no translation file is
    // found.
    QLocale::setDefault(wanted);
    // A Portuguese variant Qt has no texts for falls back to the Brazilian ones.
    if (!translator->load(wanted, QStringLiteral("qtbase"), QStringLiteral("_"), folder)
        && !translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                             QStringLiteral("_"), folder)) {
        // The application owns the translator and would otherwise keep the empty object until it
        // ends.
        delete translator;
        return nullptr;
    }
    app.installTranslator(translator);
    return translator;
}

}  // namespace shell
