#!/usr/bin/env bash
# Brings the program catalogues in step with the source: every tr() text of the program's folders
# gets an entry (new ones unfinished), texts gone from the source are dropped. Locations are left
# out so that a change of code moves no catalogue line. Fill the unfinished entries afterwards
# (Qt Linguist, or by hand); the catalogue test lists them by context.
#   scripts/update_translations.sh            updates resources/translations/*.ts
#   scripts/update_translations.sh FILE.ts... writes the entries into the given catalogues instead
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-lupdate}

if [ $# -eq 0 ]; then
    set -- "$here/resources/translations/qx410sync_en.ts" "$here/resources/translations/qx410sync_ru.ts"
fi
cd "$here"
"$lupdate" -silent -no-obsolete -locations none -extensions cpp,h,ui datalib models views app -ts "$@"
