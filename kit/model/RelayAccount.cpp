#include "kit/model/RelayAccount.h"

#include "base/Base64Url.h"

namespace plivok {

bool RelayAccount::isToken(QStringView token)
{
    // Within the alphabet every character is one byte, so the character count is the byte count.
    return token.size() >= 16 && token.size() <= 256 && !Base64Url::hasForeignCharacter(token);
}

} // namespace plivok
