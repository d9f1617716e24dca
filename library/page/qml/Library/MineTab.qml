import "qrc:/Orvanta/Prefab" as Prefab

// The user's own tab of the root page: the template of the route "Prefab/Mine".
Prefab.Mine {}
