import QtQuick3D

Model {
    pickable: false
    castsShadows: false
    receivesShadows: false
}
