/*
 * Joins the server rule and the token rule; the token is looked at only once the server has
 * passed.
 */
#include "kit/people/RelayAccountCheck.h"

#include "kit/identity/ServerUrl.h"

namespace plivok {

bool RelayAccountCheck::isAcceptable(const RelayAccount& account)
{
    return isAcceptableServerURL(account.server, insecureLocalhostAllowedByDefault())
           && RelayAccount::isToken(account.token);
}

} // namespace plivok
