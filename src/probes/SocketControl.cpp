#include "probes/SocketControl.h"

namespace kox {

SocketControl::SocketControl(ProtocolKind protocol, QObject *parent) : QObject(parent), m_protocol(protocol) {}

SocketControl::~SocketControl() = default;

}  // namespace kox
