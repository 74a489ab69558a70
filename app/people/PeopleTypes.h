#pragma once

namespace plivok {

/// Makes `import Plivok.People` work; once is enough, more does no harm.
void registerPeopleTypes();

} // namespace plivok
