#pragma once

#include "kit/ClapExtra.h"
#include "kit/MenuItem.h"
#include "kit/ParamDef.h"

#include <functional>
#include <vector>

namespace kit {

/// [main-thread] The CLAP context-menu builder through which the host adds its own rows to a parameter's
/// menu. It lives for one populate call; the actions it makes hold what they need by value, so they still
/// reach the host after the builder is gone.
class MenuBuilder {
public:
    MenuBuilder(const clap_host* host, const clap_host_context_menu* menu, ParamId id);
    MenuBuilder(const MenuBuilder&) = delete;
    MenuBuilder& operator=(const MenuBuilder&) = delete;

    /// The record to hand to the host's populate; it points back at this builder.
    [[nodiscard]] const clap_context_menu_builder* clap() const noexcept { return &builder_; }
    /// The host's rows at the top level, submenus carrying their children.
    [[nodiscard]] std::vector<ui::MenuItem>& items() noexcept { return root_; }

    /// An action that asks the host to perform its action on this builder's parameter.
    [[nodiscard]] std::function<void()> perform(clap_id actionId) const;

private:
    static bool addItem(const clap_context_menu_builder* builder, clap_context_menu_item_kind_t kind,
                        const void* data);
    static bool supports(const clap_context_menu_builder* builder, clap_context_menu_item_kind_t kind);

    clap_context_menu_builder builder_{};
    std::vector<ui::MenuItem> root_;
    /// The lists that rows go into: the root at the bottom, an open submenu's children on top. Only the top
    /// list grows, so the pointers below it stay valid.
    std::vector<std::vector<ui::MenuItem>*> stack_;
    const clap_host* host_;
    const clap_host_context_menu* menu_;
    ParamId id_;
};

} // namespace kit
