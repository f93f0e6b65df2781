// Second phase of the update: move every new file from the update directory into the install
// directory, replacing files of the same name, and log each move.
#pragma once

void PromoteNewFiles();
