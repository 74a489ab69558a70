/*
 * Runs one input through three readers: the people file, the stored contact item and the cards
 * file. A people file that decodes is encoded, decoded again and compared person by person, and a
 * difference aborts. JsonError is a plain refusal.
 */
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
        // Dates pass between two epochs and may move by the last bit; everything else comes back.
        const People again = Json::decode<People>(Json::encode(people, PeopleFile::options()), PeopleFile::options());
        require(again.list.size() == people.list.size());
        for (std::size_t i = 0; i < people.list.size(); ++i) {
            Person moved = again.list[i];
            moved.since = people.list[i].since;
            // Dates are copied over only where both sides have the optional part, so a pin or an
            // earlier one lost on the way still fails the comparison.
            if (moved.pin && people.list[i].pin) {
                moved.pin->checked = people.list[i].pin->checked;
                if (moved.pin->was && people.list[i].pin->was)
                    moved.pin->was->since = people.list[i].pin->was->since;
            }
            require(moved == people.list[i]);
        }
    } catch (const JsonError&) {
    }
    // readEntry gets the id that the item's own pin names; without a readable pin the id stays
    // zeroed.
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
