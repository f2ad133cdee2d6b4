// The map store: block records, animations and the resolution of cells.
#include "core/level/tilemap.h"

namespace {

// Stands in for block record 0 while the store holds no block record.
const MapBlock blankblock{};

// Frame arithmetic wraps like the 32-bit fields it works on: a record read
// from a file may hold any value.
int32_t FrameStep(int32_t frame, int by) {
  return static_cast<int32_t>(static_cast<uint32_t>(frame) + static_cast<uint32_t>(by));
}

// The animation records from the last back to the end record, which is
// the first; a record with the end type stops the walk too.
template <typename Anims, typename F>
void EachAnim(Anims &anims, F &&f) {
  for (size_t i = anims.size(); i-- > 0;) {
    if (anims[i].animtype == ANIM_END) return;
    f(anims[i]);
  }
}

}  // namespace

const MapBlock &MapBlockRecord(const MapStore &store, long n) {
  if (store.blocks.empty()) return blankblock;
  if (n < 0 || n >= static_cast<long>(store.blocks.size())) n = 0;
  return store.blocks[static_cast<size_t>(n)];
}

const MapBlock &MapResolveCell(const MapStore &store, const std::vector<MapAnim> &anims,
                               int16_t v) {
  if (v >= 0) return MapBlockRecord(store, v);
  long records = static_cast<long>(anims.size());
  if (v < -(records - 1)) return MapBlockRecord(store, 0);
  const MapAnim &anim = anims[static_cast<size_t>(records + v)];
  if (anim.curframe < 0 || anim.curframe >= static_cast<long>(store.animseq.size()))
    return MapBlockRecord(store, 0);
  return MapBlockRecord(store, store.animseq[static_cast<size_t>(anim.curframe)]);
}

void MapInitAnims(std::vector<MapAnim> &anims) {
  EachAnim(anims, [](MapAnim &a) {
    if (a.animtype == ANIM_PINGPONG_RETURN) a.animtype = ANIM_PINGPONG;
    if (a.animtype == ANIM_PONGPING_RETURN) a.animtype = ANIM_PONGPING;
    if (a.animtype == ANIM_ONCEDONE) a.animtype = ANIM_ONCE;
    bool fromend = a.animtype == ANIM_LOOPBACK || a.animtype == ANIM_PONGPING;
    a.curframe = fromend && a.startframe != a.endframe ? FrameStep(a.endframe, -1) : a.startframe;
    a.counter = static_cast<int8_t>(a.delay);
  });
}

namespace {

// Moves one animation a frame on by its type; c is its frame before the step.
void StepAnim(MapAnim &a) {
  int32_t c = a.curframe;
  int32_t next = FrameStep(c, 1);
  int32_t prev = FrameStep(c, -1);
  int32_t after_start = FrameStep(a.startframe, 1);
  switch (a.animtype) {
    case ANIM_LOOP:
      a.curframe = next == a.endframe ? a.startframe : next;
      break;
    case ANIM_LOOPBACK:
      a.curframe = c == a.startframe ? FrameStep(a.endframe, -1) : prev;
      break;
    case ANIM_ONCE:
      a.curframe = next;
      if (next == a.endframe) {
        a.animtype = ANIM_ONCEDONE;
        a.curframe = a.startframe;
      }
      break;
    case ANIM_ONCEHOLD:
      if (c != FrameStep(a.endframe, -1)) a.curframe = next;
      break;
    case ANIM_PINGPONG:
    case ANIM_PONGPING_RETURN:
      a.curframe = next;
      if (next == a.endframe) {
        a.animtype = a.animtype == ANIM_PINGPONG ? ANIM_PINGPONG_RETURN : ANIM_PONGPING;
        a.curframe = prev < a.startframe ? c : prev;
      }
      break;
    case ANIM_PINGPONG_RETURN:
    case ANIM_PONGPING:
      a.curframe = prev;
      if (c == a.startframe) {
        a.animtype = a.animtype == ANIM_PINGPONG_RETURN ? ANIM_PINGPONG : ANIM_PONGPING_RETURN;
        a.curframe = after_start < a.endframe ? after_start : a.startframe;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void MapUpdateAnims(std::vector<MapAnim> &anims) {
  EachAnim(anims, [](MapAnim &a) {
    if (a.animtype == ANIM_STILL) return;
    a.counter = static_cast<int8_t>(static_cast<uint8_t>(a.counter) - 1u);
    if (a.counter >= 0) return;
    a.counter = static_cast<int8_t>(a.delay);
    if (a.startframe != a.endframe) StepAnim(a);
  });
}

MapLayer StoreLayer(const MapStore &store, int layer) {
  bool present = layer >= 0 && layer < MAP_LAYERS && !store.layers[layer].empty();
  return MapLayer{&store, present ? store.layers[layer].data() : nullptr, &store.anims};
}
