// SPDX-License-Identifier: MIT
#include "toolkit/forms/FormRegistry.h"

#include <algorithm>

// Entries are erased by pointer value, so forms may leave in any order and absent ones are
// ignored.
void FormRegistry::Remove(TForm* form)
{
    std::erase(all_, form);
    std::erase(modal_, form);
    if (main_ == form)
        main_ = nullptr;
}

void FormRegistry::PopModal(TForm* form) { std::erase(modal_, form); }
