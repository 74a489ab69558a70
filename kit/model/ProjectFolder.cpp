/*
 * Takes a folder's name from its path, ignoring trailing slashes: "/home/work/" gives "work", "/"
 * stays "/".
 */
#include "kit/model/ProjectFolder.h"

namespace plivok {

QString ProjectFolder::name() const
{
    QStringView text = path;
    while (text.size() > 1 && text.endsWith(u'/'))
        text.chop(1);
    if (text == u"/")
        return text.toString();
    return text.sliced(text.lastIndexOf(u'/') + 1).toString();
}

} // namespace plivok
