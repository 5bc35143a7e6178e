// The navmesh library for the browser build: the same bake and queries as the desktop build's
// (platform/nav/NavDetour.cpp), on the library's WebAssembly build from npm. The game's module calls
// these through Module.deadwaveNav (platform/nav/NavDetourWeb.cpp); this file loads the library
// before the game starts. The bake mirrors the desktop one step for step and parameter for
// parameter, so both builds walk the same mesh.
(function () {
  'use strict';
  const WALKABLE_FLAG = 1;
  const VERTS_PER_POLY = 6;
  const QUERY_NODES = 512;
  const MAX_VISITED = 64;

  function makeNav(M) {
    const recast = new M.Recast();
    const builder = new M.DetourNavMeshBuilder();
    const meshes = new Map();
    let nextId = 1;

    function floatArray(values) {
      const a = new M.FloatArray();
      a.copy(values, values.length);
      return a;
    }
    function intArray(values) {
      const a = new M.IntArray();
      a.copy(values, values.length);
      return a;
    }

    // Returns {id} or {error}. Arrays are plain JS arrays of numbers; `obstacles` a list of
    // {hull: [x, y, z, ...], minY, maxY}; `s` the bake settings.
    function bake(verts, tris, obstacles, s) {
      const ctx = new M.rcContext();
      const nv = verts.length / 3, nt = tris.length / 3;
      const vArr = floatArray(verts), tArr = intArray(tris);
      const parts = [];
      const free = () => {
        for (const [fn, obj] of parts) fn.call(recast, obj);
        M.destroy(vArr); M.destroy(tArr); M.destroy(ctx);
      };
      const fail = (why) => { free(); return { error: why }; };
      const bounds = recast.calcBounds(vArr, nv);
      const bmin = [bounds.get_bmin(0), bounds.get_bmin(1) - 1.0, bounds.get_bmin(2)];
      const bmax = [bounds.get_bmax(0), bounds.get_bmax(1) + s.agentHeight + 1.0, bounds.get_bmax(2)];
      const walkableHeight = Math.ceil(Math.fround(s.agentHeight / s.cellHeight));
      const walkableClimb = Math.floor(Math.fround(s.agentMaxClimb / s.cellHeight));
      const walkableRadius = Math.ceil(Math.fround(s.agentRadius / s.cellSize));
      const grid = recast.calcGridSize(bmin, bmax, s.cellSize);

      const hf = recast.allocHeightfield();
      parts.push([recast.freeHeightfield, hf]);
      if (!recast.createHeightfield(ctx, hf, grid.get_width(), grid.get_height(), bmin, bmax, s.cellSize, s.cellHeight))
        return fail('out of memory for the heightfield');
      const areas = new M.UnsignedCharArray();
      areas.resize(nt);
      for (let i = 0; i < nt; ++i) areas.set_data(i, 0);
      recast.markWalkableTriangles(ctx, s.agentMaxSlope, vArr, nv, tArr, nt, areas);
      const rasterized = recast.rasterizeTriangles(ctx, vArr, nv, tArr, areas, nt, hf, walkableClimb);
      M.destroy(areas);
      if (!rasterized) return fail('rasterizing the ground failed');
      recast.filterLowHangingWalkableObstacles(ctx, walkableClimb, hf);
      recast.filterLedgeSpans(ctx, walkableHeight, walkableClimb, hf);
      recast.filterWalkableLowHeightSpans(ctx, walkableHeight, hf);

      const chf = recast.allocCompactHeightfield();
      parts.push([recast.freeCompactHeightfield, chf]);
      if (!recast.buildCompactHeightfield(ctx, walkableHeight, walkableClimb, hf, chf))
        return fail('building the compact heightfield failed');
      // Obstacles are cut before the erosion, so that agents keep their radius off them as well.
      for (const o of obstacles) {
        const hull = floatArray(o.hull);
        recast.markConvexPolyArea(ctx, hull, o.hull.length / 3, o.minY - s.agentMaxClimb,
                                  o.maxY + s.cellHeight, 0, chf);
        M.destroy(hull);
      }
      if (!recast.erodeWalkableArea(ctx, walkableRadius, chf)) return fail('eroding the walkable area failed');
      if (!recast.buildDistanceField(ctx, chf)) return fail('building the distance field failed');
      if (!recast.buildRegions(ctx, chf, 0, 4 * 4, 20 * 20)) return fail('building the regions failed');

      const cset = recast.allocContourSet();
      parts.push([recast.freeContourSet, cset]);
      const maxEdgeLen = Math.trunc(Math.fround(12.0 / s.cellSize));
      if (!recast.buildContours(ctx, chf, 1.3, maxEdgeLen, cset, M.RC_CONTOUR_TESS_WALL_EDGES))
        return fail('building the contours failed');
      const pmesh = recast.allocPolyMesh();
      parts.push([recast.freePolyMesh, pmesh]);
      if (!recast.buildPolyMesh(ctx, cset, VERTS_PER_POLY, pmesh)) return fail('building the polygons failed');
      const npolys = pmesh.get_npolys();
      if (npolys === 0) return fail('no walkable area is left (ground too small or covered)');
      for (let i = 0; i < npolys; ++i) pmesh.set_flags(i, pmesh.get_areas(i) === recast.WALKABLE_AREA ? WALKABLE_FLAG : 0);

      // No detail mesh: heights come from the polygons, which is exact for the flat arenas.
      const params = new M.dtNavMeshCreateParams();
      builder.setPolyMeshCreateParams(params, pmesh);
      params.set_walkableHeight(s.agentHeight);
      params.set_walkableRadius(s.agentRadius);
      params.set_walkableClimb(s.agentMaxClimb);
      params.set_cs(s.cellSize);
      params.set_ch(s.cellHeight);
      params.set_buildBvTree(true);
      const created = builder.createNavMeshData(params);
      M.destroy(params);
      if (!created.get_success()) return fail('creating the navmesh data failed');
      const nav = new M.NavMesh();
      if (!nav.initSolo(created.get_navMeshData())) { M.destroy(nav); return fail('initialising the navmesh failed'); }
      const query = new M.NavMeshQuery();
      if (query.init(nav, QUERY_NODES) & 0x80000000) {
        M.destroy(query); nav.destroy(); return fail('initialising the navmesh query failed');
      }
      free();
      const filter = new M.dtQueryFilter();
      filter.setIncludeFlags(WALKABLE_FLAG);
      filter.setExcludeFlags(0);
      const id = nextId++;
      meshes.set(id, {
        nav, query, filter, polygons: npolys,
        point: new M.Vec3(), ref: new M.UnsignedIntRef(), over: new M.BoolRef(),
        visited: (() => { const v = new M.UnsignedIntArray(); v.resize(MAX_VISITED); return v; })(),
      });
      return { id };
    }

    const FAILED = 0x80000000;
    return {
      bake,
      drop(id) {
        const m = meshes.get(id);
        if (!m) return;
        meshes.delete(id);
        for (const o of [m.point, m.ref, m.over, m.filter]) M.destroy(o);
        m.visited.free(); M.destroy(m.visited);
        m.query.destroy(); M.destroy(m.query);
        m.nav.destroy(); M.destroy(m.nav);
      },
      polygons(id) { const m = meshes.get(id); return m ? m.polygons : 0; },
      // Each returns the polygon (0 for none) and leaves the point in `out` (a Float32Array of 3).
      nearest(id, center, extent, out) {
        const m = meshes.get(id);
        if (!m) return 0;
        m.ref.value = 0;
        const st = m.query.findNearestPoly(center, extent, m.filter, m.ref, m.point, m.over);
        if (st & FAILED) return 0;
        out[0] = m.point.x; out[1] = m.point.y; out[2] = m.point.z;
        return m.ref.value >>> 0;
      },
      moveAlong(id, startPolygon, start, end, out) {
        const m = meshes.get(id);
        if (!m) return 0;
        m.visited.size = 0;
        const st = m.query.moveAlongSurface(startPolygon, start, end, m.filter, m.point, m.visited, MAX_VISITED);
        const count = m.visited.size;
        if ((st & FAILED) || count === 0) return 0;
        out[0] = m.point.x; out[1] = m.point.y; out[2] = m.point.z;
        return m.visited.get(count - 1) >>> 0;
      },
    };
  }

  // Loads the library (a factory from the npm package's ES module) and hands back the bridge.
  async function loadNav(factory) {
    const M = await factory();
    return makeNav(M);
  }

  if (typeof module !== 'undefined' && module.exports) module.exports = { loadNav };
  else self.deadwaveLoadNav = loadNav;
})();
