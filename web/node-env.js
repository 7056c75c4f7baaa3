// The runner under node sees the environment it was started with (SDL's
// driver choices, the golden-image switch), as the native one does.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
