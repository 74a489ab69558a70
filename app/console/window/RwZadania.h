#pragma once

namespace plivok {

class Reruvu;
class Scope;

/// Tasks that a view starts but that belong to the console model: opening a session goes on after
/// the lock view that started it has given way to the panel. They end with the model.
namespace RwZadania {

/// The scope of such tasks for `model`, made at the first use and destroyed with the model.
[[nodiscard]] Scope& of(Reruvu& model);

} // namespace RwZadania

} // namespace plivok
