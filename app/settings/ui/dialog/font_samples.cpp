/*
 * Supplies the sentence the settings page shows as a font sample, one for each language, so the
 * font is seen with the letters that language uses.
 */
#include "settings/ui/dialog/font_samples.h"

namespace vellumo::FontSamples {

// Takes the language from the caller and not from the running locale, so a sample can be shown for
// a language that has been picked but not saved.
QString of(AppLanguages language) {
  switch (language) {
    case AppLanguages::portuguese:
    // Both Portuguese variants share this sentence through the fall-through above.
    case AppLanguages::brazillianPortuguese: return QStringLiteral("A raposa marrom pula sobre o cachorro preguiçoso.");
    case AppLanguages::english: return QStringLiteral("The quick brown fox jumps over the lazy dog.");
    case AppLanguages::french: return QStringLiteral("Le renard brun rapide saute par-dessus le chien paresseux.");
    case AppLanguages::spanish: return QStringLiteral("El veloz zorro marrón salta sobre el perro perezoso.");
    case AppLanguages::deutsch: return QStringLiteral("Der schnelle braune Fuchs springt über den faulen Hund.");
    // Contains all six accented letters of Esperanto (ĉ, ĝ, ĥ, ĵ, ŝ, ŭ), so a font lacking one
    // shows it here.
    case AppLanguages::esperanto: return QStringLiteral("Laŭ Teravo bongustas freŝa ĉeĥa manĝaĵo kun spicoj.");
    case AppLanguages::italian: return QStringLiteral("La rapida volpe marrone salta sopra il cane pigro.");
    case AppLanguages::dutch: return QStringLiteral("De snelle bruine vos springt over de luie hond.");
    case AppLanguages::turkish: return QStringLiteral("Hızlı kahverengi tilki tembel köpeğin üstünden atlar.");
    case AppLanguages::finnish: return QStringLiteral("Nopea ruskea kettu hyppää laiskan koiran yli.");
    case AppLanguages::polish: return QStringLiteral("Szybki brązowy lis przeskakuje nad leniwym psem.");
    case AppLanguages::russian: return QStringLiteral("Быстрая коричневая лиса прыгает через ленивую собаку.");
    case AppLanguages::ukrainian: return QStringLiteral("Швидка бура лисиця перестрибує через ледачого пса.");
    case AppLanguages::japanese: return QStringLiteral("いろはにほへと ちりぬるを わかよたれそ つねならむ");
  }
  // Reached only by a value outside the enum, which gets the English sentence, just as
  // languageName falls back to English.
  return QStringLiteral("The quick brown fox jumps over the lazy dog.");
}

}  // namespace vellumo::FontSamples
