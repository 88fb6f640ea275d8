#include "code/GameBehaviours.h"

#include "code/Main.h"

namespace fw {

void registerGameBehaviours(Catalog&, std::function<Main*()>) {}

}  // namespace fw
