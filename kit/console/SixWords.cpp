/*
 * Turns a key into six words for comparing by ear. The key is hashed with SHA-256, and each of the
 * first six digest bytes selects one entry of a fixed 256-word table. A caller that already holds
 * a digest can enter at the second step, and both ways give the same words for the same key. No
 * state is kept between calls.
 */
#include "kit/console/SixWords.h"

#include "base/Sha256.h"

namespace plivok {

namespace {

// Indexed by one byte of the digest. Changing a word or its place changes what every key reads as.
constexpr std::array<const char*, 256> sixWordTable = {
    "sosna",    "mewa",     "kreda",    "latarnia", "fala",    "guzik",     "kamyk",    "chmura",   "rzeka",
    "wydma",    "kotwica",  "lampa",    "trawa",    "burza",   "kolano",    "okno",     "brama",    "klucz",
    "mapa",     "kompas",   "wiatr",    "piasek",   "muszla",  "latawiec",  "rower",    "kajak",    "wiosna",
    "lato",     "zima",     "brzoza",   "buk",      "klon",    "lipa",      "wierzba",  "topola",   "modrzew",
    "olcha",    "grab",     "jesion",   "kasztan",  "orzech",  "malina",    "jagoda",   "gruszka",  "cytryna",
    "banan",    "ananas",   "morela",   "figa",     "oliwka",  "pomidor",   "marchew",  "burak",    "kapusta",
    "cebula",   "czosnek",  "papryka",  "dynia",    "groch",   "fasola",    "chleb",    "herbata",  "kawa",
    "kakao",    "cukier",   "pieprz",   "imbir",    "cynamon", "wanilia",   "kot",      "pies",     "lis",
    "wilk",     "sowa",     "kruk",     "bocian",   "czapla",  "wrona",     "sroka",    "szpak",    "dzik",
    "borsuk",   "kret",     "mysz",     "krowa",    "owca",    "koza",      "baran",    "kogut",    "kura",
    "kaczka",   "indyk",    "foka",     "mors",     "delfin",  "wieloryb",  "rekin",    "karp",     "sum",
    "szczupak", "krab",     "homar",    "motyl",    "osa",     "biedronka", "lama",     "zebra",    "tygrys",
    "lew",      "panda",    "koala",    "kangur",   "pingwin", "papuga",    "flaming",  "puchacz",  "dudek",
    "gil",      "sikorka",  "szafa",    "lustro",   "zegar",   "dzwon",     "flet",     "gitara",   "skrzypce",
    "harfa",    "organy",   "kubek",    "talerz",   "widelec", "garnek",    "czajnik",  "patelnia", "miska",
    "dzbanek",  "butelka",  "koszyk",   "plecak",   "walizka", "parasol",   "kapelusz", "czapka",   "szalik",
    "kalosz",   "sweter",   "kurtka",   "pasek",    "zamek",   "nitka",     "kostka",   "tablica",  "zeszyt",
    "globus",   "lupa",     "teleskop", "aparat",   "radio",   "telefon",   "kabel",    "bateria",  "magnes",
    "drabina",  "wiadro",   "grabie",   "taczka",   "worek",   "skrzynia",  "koperta",  "znaczek",  "paczka",
    "bilet",    "moneta",   "portfel",  "sejf",     "latarka", "kominek",   "piec",     "komin",    "dach",
    "strych",   "piwnica",  "schody",   "winda",    "balkon",  "taras",     "altana",   "furtka",   "studnia",
    "fontanna", "pomnik",   "kolumna",  "arkada",   "most",    "tunel",     "droga",    "rondo",    "peron",
    "tramwaj",  "autobus",  "statek",   "jacht",    "ponton",  "balon",     "rakieta",  "satelita", "kometa",
    "planeta",  "gwiazda",  "deszcz",   "grad",     "szron",   "sopel",     "piorun",   "wyspa",    "zatoka",
    "klif",     "jaskinia", "wulkan",   "dolina",   "szczyt",  "polana",    "bagno",    "jezioro",  "staw",
    "potok",    "wodospad", "ocean",    "morze",    "koral",   "bursztyn",  "diament",  "rubin",    "szafir",
    "opal",     "agat",     "granit",   "marmur",   "glina",   "wosk",      "papier",   "tusz",     "farba",
    "obraz",    "rama",     "ramka",    "pudding",  "sernik",  "piernik",   "rogal",    "bajgiel",  "sanki",
    "narty",    "kolibr",   "miotla",   "kajet",
};

} // namespace

// The hash covers the bytes exactly as passed, so both sides must use the same encoding of the
// key: a prefix or another form of the same key reads as six other words.
std::array<QString, 6> sixWords(QByteArrayView publicKey)
{
    const auto digest = Sha256::hash(publicKey);
    // The view borrows the local digest only for this call; the returned strings own their text.
    return sixWordsOfDigest({reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size())});
}

// Bytes after the sixth are ignored, and equal bytes repeat a word. A digest starting 00 0A FF
// reads "sosna", "kotwica", "kajet".
std::array<QString, 6> sixWordsOfDigest(QByteArrayView digest)
{
    std::array<QString, 6> words;
    // A digest shorter than six bytes ends the loop early and leaves the remaining words empty.
    // The cast to unsigned char matters where char is signed: FF would otherwise be index -1
    // instead of 255. Latin-1 decoding suits the table because its words are plain ASCII; a word
    // with Polish diacritics would come out garbled.
    for (std::size_t i = 0; i < words.size() && qsizetype(i) < digest.size(); ++i)
        words[i] = QString::fromLatin1(sixWordTable[static_cast<unsigned char>(digest[qsizetype(i)])]);
    return words;
}

} // namespace plivok
