#pragma once
// Qt's own texts (print preview, print and file dialogs, standard buttons) in the language of the
// screens: Portuguese. A Portuguese system keeps its own variant (pt_BR, pt_PT); any other system
// gets pt_BR, so that Qt's dialogs never speak another language than the screens around them.
// The translations come from Qt's translations folder (Debian package qt6-translations-l10n).

class QCoreApplication;
class QLocale;
class QTranslator;

namespace shell {

/// The locale whose Qt translations are wanted on a system of locale `system`.
QLocale qtTranslationsLocale(const QLocale& system);

/// Loads Qt's translations for qtTranslationsLocale(system) and installs them in `app`; gives
/// the translator (owned by `app`), or nullptr when the translations are not installed, in which
/// case Qt's texts stay in English. That locale becomes the default one too, so that the dates
/// and numbers Qt's dialogs write match their texts.
QTranslator* installQtTranslations(QCoreApplication& app, const QLocale& system);

}  // namespace shell
