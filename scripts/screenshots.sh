#!/usr/bin/env bash
# Takes a screenshot of each main window of the real program under a virtual display (Xvfb with
# the openbox window manager), on a fresh database with a few sample rows.
# Usage: scripts/screenshots.sh [OUTPUT_DIR]   (default docs/screenshots; needs scripts/setup.sh --tests)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-$here/docs/screenshots}" && cd "${1:-$here/docs/screenshots}" && pwd)"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

"$here/build/tools/newdb/newdb" "$work/INVENTORY.MDB" > /dev/null
sqlite3 "$work/INVENTORY.MDB" <<'SQL'
UPDATE infoinventaire SET "Store name" = 'Market Hall', "Date" = '2026-12-19', "Time" = '10:30';
INSERT INTO product VALUES ('Flour', 'F-100', '2026-12-19', 'cash', 'baking', '1.25', '2', ' 2.5'),
                           ('Butter', 'B-7', '2026-12-19', 'card', 'dairy', '3.10', '1.5', ' 4.65'),
                           ('Apples', 'A-3', '2026-12-19', 'card', 'fruit', '2.40', '3', ' 7.2'),
                           ('Oat milk', 'O-2', '2026-12-12', 'cash', 'dairy', '1.99', '4', '7.96'),
                           ('Äpfel', 'A-4', '2026-12-12', 'cash', 'fruit', '2.20', '2', '4.4'),
                           ('Bananas', 'B-2', '2026-12-05', 'card', 'fruit', '1.10', '10', '11'),
                           ('apricots', 'A-9', '2026-12-05', 'cash', 'fruit', '4.00', '0.5', '2');
INSERT INTO recipes VALUES ('Apple pie', '2026-12-19', '45 min',
                            'Flour 300 g' || char(13, 10) || 'Butter 150 g' || char(13, 10) || 'Apples 6',
                            'Rub the butter into the flour.' || char(13, 10) || 'Fill with sliced apples and bake.'),
                           ('Pancakes', '2026-12-20', '20 min',
                            '250 g flour' || char(13, 10) || '3 eggs' || char(13, 10) || '1/2 l oat milk',
                            'Whisk, rest, fry.'),
                           ('Baked apples', '2026-12-21', '30 min',
                            '4 apples' || char(13, 10) || '40 g butter' || char(13, 10) || 'Cinnamon',
                            'Core, fill, bake.');
-- Butter said to be priced per kilogram; flour left to its line's unit (assumed).
INSERT INTO product_price_kind VALUES ('butter', 'kg');
INSERT INTO balance VALUES ('2026-12-01', 'Salary', '', '2500', '', '2500'),
                           ('2026-12-03', 'Rent', '', '', '900', '1600'),
                           ('2026-12-19', 'Market Hall', '', '', '14.35', '1585.65');
SQL

# Earlier backups for the Backups window, as the days before would have left them.
mkdir "$work/INVENTORY.MDB.backups"
for name in "2026-12-20 08.12.40 daily" "2026-12-21 19.02.11 before balance run" "2026-12-22 07.58.03 daily"; do
    sqlite3 "$work/INVENTORY.MDB" "VACUUM INTO '$work/INVENTORY.MDB.backups/$name.MDB'"
done
# The program's settings stay out of the user's own.
export XDG_CONFIG_HOME="$work/config"

display_file="$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 3> "$display_file" &
for _ in $(seq 50); do [[ -s "$display_file" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$display_file")"
openbox > /dev/null 2>&1 &
sleep 0.5
(cd "$work" && exec "$here/build/src/app/vorn") > "$work/vorn.log" 2>&1 &

shot() { sleep 0.8; import -window root "$out/$1.png"; echo "screenshots: $out/$1.png"; }
# xdotool gives up when a window vanishes during its search: ask again until it answers.
wait_window() { # xdotool search arguments
    for _ in $(seq 60); do
        xdotool search --onlyvisible "$@" > /dev/null 2>&1 && return 0
        sleep 0.25
    done
    echo "screenshots: no window for: $*" >&2
    return 1
}
wait_window --class vorn
shot start-up
xdotool key Return
wait_window --name "^Vorn 1.0$"
shot main-window

# Each window: its menu keys, a screenshot, then the window manager's close (Alt+F4).
open_window() { # name title keys...
    local name="$1" title="$2"; shift 2
    xdotool key "$@"
    wait_window --name "^$title\$" || { missing=1; return 0; }
    shot "$name"
    xdotool key alt+F4
    sleep 0.5
}
missing=0
open_window purchase "Purchase" alt+p u
# A window opened by KEY from another, PARENT, itself opened by its menu keys: ACTION runs on it,
# then the window manager closes the parent.
from_window() { # parent key title action menu-keys...
    local parent="$1" key="$2" title="$3" action="$4"; shift 4
    xdotool key "$@"
    wait_window --name "^$parent\$" || { missing=1; return 0; }
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "^$parent\$" | head -1)"
    sleep 0.8
    xdotool key "$key"
    if wait_window --name "^$title\$"; then
        "$action"
    else
        missing=1
    fi
    xdotool key alt+F4
    sleep 0.5
}
# The totals window over the Purchase window, on its first tab.
totals() {
    shot totals
    xdotool key Return
    sleep 0.5
}
from_window Purchase alt+t "Total of all products" totals alt+p u
open_window recipes "RECIPES" alt+r e
# The recipe list with its Cost column, opened from the Recipe window.
recipe_list() {
    shot recipe-list
    xdotool key alt+c
    sleep 0.5
}
from_window RECIPES alt+l "List of all recipes" recipe_list alt+r e
# The cost window of the first recipe: one price kind confirmed, one assumed.
cost_window() {
    shot cost
    xdotool key Escape
    sleep 0.5
}
from_window RECIPES ctrl+k "Cost of the recipe" cost_window alt+r e
open_window balance "Personal Balance" alt+b o
# The product list: its find bar, then filtered by a category and sorted by name.
product_list() {
    sleep 0.8
    xdotool key ctrl+Home ctrl+f
    xdotool type --delay 60 "apr"
    xdotool key Return F3
    shot find-bar
    xdotool key Escape alt+g
    xdotool type --delay 60 "fruit"
    xdotool key Return
    sleep 0.5
    local list
    list="$(xdotool search --onlyvisible --name "^List of all products\$" | head -1)"
    xdotool mousemove --window "$list" 60 66 click 1 # the Product Name title
    shot filtered-sorted
    xdotool key alt+c
    sleep 0.5
}
from_window Purchase alt+l "List of all products" product_list alt+p u
open_window help "Help about Vorn 1.0" alt+h u
open_window about "About Vorn 1.0" alt+h a
xdotool key alt+f b
wait_window --name "^Vorn\$" && xdotool key Return
sleep 0.5
open_window backups "Backups" alt+f u
# The import window on a spreadsheet's file: semicolons, Latin-1, its header naming the fields.
printf '%b\r\n' \
    'Product Name;Price -kg or by unit-;Quantity -kg or by unit-;Total Price of product;Product category' \
    'Gr\xfcnkohl;3.20;1.5;4.80;vegetables' \
    '"Walnuts; shelled";12.90;0.25;3.225;baking' \
    'Cr\xe8me fra\xeeche;1.49;2;2.98;dairy' > "$work/market.csv"
xdotool key alt+f i
if wait_window --name "^Import\$"; then
    sleep 0.5
    xdotool key alt+b
    if wait_window --name "^Import from\$"; then
        sleep 0.5
        xdotool type --delay 20 "$work/market.csv"
        xdotool key Return
        sleep 0.5
        shot import
    else
        missing=1
    fi
    xdotool key Escape
    sleep 0.5
else
    missing=1
fi
# The four reports, over purchases of three months and a balance sheet of two (added now, so that
# the windows above show the rows they always showed).
sqlite3 "$work/INVENTORY.MDB" <<'SQL'
INSERT INTO product VALUES ('Flour', 'F-100', '2026-10-03', 'cash', 'baking', '1.20', '2', ' 2.4'),
                           ('Butter', 'B-7', '2026-10-03', 'card', 'dairy', '2.95', '2', ' 5.9'),
                           ('Apples', 'A-3', '2026-10-10', 'card', 'fruit', '2.10', '4', ' 8.4'),
                           ('Carrots', 'C-1', '2026-10-10', 'cash', 'vegetables', '0.90', '3', ' 2.7'),
                           ('Coffee', 'K-2', '2026-10-17', 'card', 'drinks', '7.50', '1', ' 7.5'),
                           ('Salmon', 'S-5', '2026-10-24', 'card', 'fish', '21.00', '0.4', ' 8.4'),
                           ('Butter', 'B-7', '07.11.2026', 'card', 'dairy', '3.05', '1', ' 3.05'),
                           ('Coffee', 'K-2', '2026-11-07', 'card', 'drinks', '7.90', '1', ' 7.9'),
                           ('Carrots', 'C-1', '2026-11-14', 'cash', 'vegetables', '0.95', '2', ' 1.9'),
                           ('Salmon', 'S-5', '2026-11-21', 'card', 'fish', '22.50', '0.5', ' 11.25'),
                           ('Pepper', 'P-1', '2026-11-21', 'cash', 'spices', '3.40', '1', ' 3.4'),
                           ('Tea', 'T-9', '', 'cash', 'drinks', '4.20', '1', ' 4.2');
INSERT INTO balance SELECT * FROM (VALUES ('2026-11-01', 'Salary', '', '2500', '', ''),
                                          ('2026-11-03', 'Rent', '', '', '900', ''),
                                          ('2026-11-21', 'Market Hall', '', '', '31.95', ''));
DELETE FROM balance WHERE rowid <= 3 AND "Date" LIKE '2026-12-%';
INSERT INTO balance VALUES ('2026-12-01', 'Salary', '', '2500', '', ''),
                           ('2026-12-03', 'Rent', '', '', '900', ''),
                           ('2026-12-19', 'Market Hall', '', '', '14.35', '');
UPDATE balance SET "Balance" = (SELECT decimal_sum(decimal_sub(coalesce(nullif(b."Debit", ''), '0'),
    coalesce(nullif(b."Credit", ''), '0'))) FROM balance b WHERE b.rowid <= balance.rowid);
SQL
report() { # name menu-key [product]
    local name="$1" key="$2" product="${3:-}"
    xdotool key alt+o "$key"
    wait_window --name "^Reports\$" || { missing=1; return 0; }
    sleep 1
    if [[ -n "$product" ]]; then
        xdotool type --delay 60 "$product"
        xdotool key Return
        sleep 1
    fi
    shot "$name"
    xdotool key alt+c
    sleep 0.5
}
report report-spending-by-month m
report report-spending-by-category c
report report-price-history p Butter
report report-balance-over-time b
exit "$missing"
