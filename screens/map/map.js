// The map window's page: Leaflet with the tile layers, centre and markers the window sends.
// A double-clicked marker is reported on the console as "stikora-marker:<index>".
var StikoraMap = (function () {
  'use strict';
  var map = L.map('map', { zoomControl: true });
  var note = document.getElementById('note');
  var typeTiles = ['', '', '', '', ''];
  var type = 1;
  var layers = [];
  var markers = [];
  var tilesLoaded = 0;
  var tilesFailed = 0;
  var userPlace = null;

  function showNote(text) {
    note.textContent = text;
    note.style.display = text ? 'block' : 'none';
  }

  function hostOf(address) {
    var match = /^[a-z]+:\/\/([^\/]+)/i.exec(address);
    return match ? match[1] : address;
  }

  function showType() {
    layers.forEach(function (layer) { map.removeLayer(layer); });
    layers = [];
    tilesLoaded = 0;
    tilesFailed = 0;
    showNote('');
    var addresses = (typeTiles[type] || '').split(/\s+/).filter(Boolean);
    addresses.forEach(function (address) {
      var layer = L.tileLayer(address, { maxZoom: 19, crossOrigin: false });
      layer.on('tileload', function () {
        tilesLoaded++;
        showNote('');
      });
      layer.on('tileerror', function () {
        tilesFailed++;
        // Said once nothing at all could be loaded: a few missing tiles are normal.
        if (tilesLoaded === 0)
          showNote('Map tiles cannot be loaded from ' + hostOf(address) +
                   '. Check the network or the map tile address in the settings.');
      });
      layer.addTo(map);
      layers.push(layer);
    });
  }

  function popupOf(title, text) {
    var box = document.createElement('div');
    var head = document.createElement('div');
    head.className = 'stikora-popup-title';
    head.textContent = title;
    var body = document.createElement('div');
    body.textContent = text;
    box.appendChild(head);
    box.appendChild(body);
    return box;
  }

  var LocateControl = L.Control.extend({
    options: { position: 'topleft' },
    onAdd: function () {
      var bar = L.DomUtil.create('div', 'leaflet-bar');
      var button = L.DomUtil.create('a', 'stikora-locate', bar);
      button.href = '#';
      button.title = 'My location';
      button.textContent = '\u25CE';
      L.DomEvent.on(button, 'click', function (event) {
        L.DomEvent.preventDefault(event);
        map.locate({ setView: true, maxZoom: 16 });
      });
      L.DomEvent.disableClickPropagation(bar);
      return bar;
    }
  });
  new LocateControl().addTo(map);
  map.on('locationfound', function (event) {
    if (userPlace)
      map.removeLayer(userPlace);
    userPlace = L.circle(event.latlng, { radius: event.accuracy }).addTo(map);
  });

  return {
    setTiles: function (addresses) {
      typeTiles = addresses;
      showType();
    },
    setType: function (value) {
      type = value;
      showType();
    },
    setView: function (latitude, longitude, zoom) {
      map.setView([latitude, longitude], zoom);
      // Where the platform knows it, the user's place is shown too.
      map.locate({ setView: false });
    },
    setMarkers: function (list) {
      markers.forEach(function (item) { map.removeLayer(item.marker); });
      markers = [];
      list.forEach(function (item, index) {
        var options = { title: item.title };
        if (item.icon)
          options.icon = L.icon({ iconUrl: item.icon, iconSize: [item.width, item.height],
                                  iconAnchor: [item.width / 2, item.height] });
        var marker = L.marker([item.latitude, item.longitude], options).addTo(map);
        marker.bindPopup(popupOf(item.title, item.note));
        marker.on('dblclick', function () { console.log('stikora-marker:' + index); });
        markers.push({ marker: marker, title: item.title, note: item.note,
                       icon: item.icon ? true : false });
      });
    },
    doubleClickMarker: function (index) {
      markers[index].marker.fire('dblclick');
    },
    state: function () {
      var centre = map.getCenter();
      return JSON.stringify({
        latitude: centre.lat, longitude: centre.lng, zoom: map.getZoom(), type: type,
        layers: layers.length, tilesLoaded: tilesLoaded, tilesFailed: tilesFailed,
        note: note.style.display === 'block' ? note.textContent : '',
        markers: markers.map(function (item) {
          var at = item.marker.getLatLng();
          return { latitude: at.lat, longitude: at.lng, title: item.title, note: item.note,
                   icon: item.icon,
                   shown: item.marker.getElement() ? true : false };
        })
      });
    }
  };
})();
