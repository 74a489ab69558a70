#include "tests/fuzz/people/PeopleFuzzing.h"

#include "base/Json.h"
#include "kit/people/CardsFile.h"
#include "kit/people/PeopleFile.h"
#include "kit/people/PeopleStore.h"

#include <cstdlib>

namespace plivok::fuzz {

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

void peopleFile(QByteArrayView input)
{
    try {
        const People people = Json::decode<People>(input, PeopleFile::options());
        require(Json::decode<People>(Json::encode(people, PeopleFile::options()), PeopleFile::options()) == people);
    } catch (const JsonError&) {
    }
    Key32 id{};
    try {
        const auto entry = Json::decode<PeopleStore::Entry>(input, PeopleStore::itemOptions());
        if (entry.person && entry.person->pin)
            id = entry.person->pin->person;
    } catch (const JsonError&) {
    }
    (void)PeopleStore::readEntry(input, id);
    (void)CardsFile::decode(input);
}

} // namespace plivok::fuzz
