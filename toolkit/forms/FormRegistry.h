// SPDX-License-Identifier: MIT
#pragma once

// Every form there is, the forms up modally (innermost last), and the main
// form: the first one the application adopts.

#include <cstddef>
#include <vector>

class TForm;

class FormRegistry {
public:
    static const std::vector<TForm*>& All() { return all_; }
    static void Add(TForm* form) { all_.push_back(form); }
    static void Remove(TForm* form);

    static TForm* Main() { return main_; }
    static void SetMain(TForm* form) { main_ = form; }

    static void PushModal(TForm* form) { modal_.push_back(form); }
    static void PopModal(TForm* form);
    // The form that is up modally and above every other one, if any.
    static TForm* InnermostModal() { return modal_.empty() ? nullptr : modal_.back(); }
    // How many forms are up modally, one inside the other.
    static std::size_t ModalCount() { return modal_.size(); }

private:
    static inline std::vector<TForm*> all_;
    static inline std::vector<TForm*> modal_;
    static inline TForm* main_ = nullptr;
};
